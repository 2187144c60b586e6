// What both chat session tests share: the server's key and the colours they chat in.
#pragma once

#include "LoggedInWindow.h"
#include "Prompts.h"

#include <memory>

constexpr quint16 chatKey = 0x2C4B;
constexpr quint32 red = 0x0000FF, blue = 0xFF0000, green = 0x008000, navy = 0x800000,
                  maroon = 0x000080;

inline LobbyOptions colours()
{
    LobbyOptions o;
    o.textcolor = blue;
    o.actioncolor = green;
    return o;
}
