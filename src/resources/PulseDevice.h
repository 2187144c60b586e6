#pragma once

#include "SoundPlayer.h"

#include <memory>

// The library the lobby plays its sounds through: PulseAudio's simple interface, which
// PipeWire's sound servers speak as well. It is opened when the first sound starts rather than
// linked, so that a lobby that plays nothing never loads it and the libraries it pulls in.
inline constexpr char pulseSimpleLibraryFile[] = "libpulse-simple.so.0";

// The sound server, through the library file given; null, with the reason in *error, when the
// file is missing or lacks a function the player needs. The library stays loaded.
std::unique_ptr<AudioDevice> openPulseDevice(const char *file, QString *error);
