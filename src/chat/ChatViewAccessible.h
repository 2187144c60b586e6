#pragma once

// Makes the chat views known to screen readers: a multi-line text (the role of a text editor,
// read-only but for the room view) whose text interface reads the view's lines, its caret and
// its selection. Installed once, by the first view made.
void installChatViewAccessibility();
