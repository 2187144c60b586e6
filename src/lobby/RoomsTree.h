#pragma once

#include "LobbySettings.h"

#include <QString>

#include <optional>

class TextTree;
class TextTreeNode;

// The main lobby's title, and the text of its node in the rooms tree.
inline const QString LobbyChatTitle = QStringLiteral("Lobby Chat");
inline const QString LobbyChatNode = QStringLiteral("[Lobby Chat]");

// The text of a category's root node ("Word Games", ...).
QString roomCategoryText(RoomCategory category);
// The category whose root node has this text.
std::optional<RoomCategory> roomCategoryOfText(const QString &text);
// The category named by the word a catalogue line files its game under ("Word", "Favorite").
std::optional<RoomCategory> roomCategoryOfWord(const QString &word);

// The room a rooms-tree node stands for: its text, the main lobby's node giving "Lobby Chat".
QString roomTitleOfNode(const QString &nodeText);

// Expands a node and every node below it that has nodes of its own.
void expandWithEverythingBelow(TextTreeNode *node);

// Shows a node bold or not; nothing happens for no node.
void setnodebold(TextTree *tree, TextTreeNode *node, bool bold);
