#pragma once

// The Windows typefaces the lobby names, when this machine lacks them: the ones the font
// configuration would replace with something unlike them get a close local family instead.
// "Comic Sans MS" would otherwise come out as a calligraphic script. Call once, before the
// first window is made; a family that is installed is left alone.
void installFontFallbacks();
