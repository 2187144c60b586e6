/*
 * Picks the featured game by calendar date and steps through the titles on a click, by index
 * arithmetic alone and with no stored state. An index from indexOn goes to description for the
 * text and to hasPicture to learn whether a picture exists; nextIndex turns the shown index into
 * the following one, so the caller has to keep it. The table's order ties texts to pictures and
 * days, so moving an entry pairs titles with the wrong pictures and changes the days they appear
 * on.
 */
#include "FeaturedGames.h"

namespace FeaturedGames {

namespace {

// In the order of the pictures, which draw the same titles (src/resources/FeaturedPictures.cpp).
const char *const descriptions[descriptionCount] = {
    "Glimmix - Build words from a shared rack of glowing tiles before the sand runs out.",
    "Dicenook - Roll five dice, keep the ones you like and fill your score card before your "
    "rival does.",
    "Spadework - A trick-taking game for four where spades are always trumps and every bid "
    "counts.",
    "Rookery - Classic chess with a chess clock, rated games and a replay of every match.",
    "Bonechain - Lay your dominoes end to end and score whenever the open ends add up to five.",
    "Marblerun - Tilt the board and race your marbles down a winding track to the cup.",
    "Hexfall - Drop coloured hexagons into the well and clear rows of three or more.",
    "Starlane - Trade between the stars and race your rival to the richest planets.",
    "Crownjump - Checkers with a twist: a crowned piece may jump twice in one turn.",
    "Mazewright - Build a maze for your opponent while you race to escape theirs.",
    "Slidewise - Slide the numbered tiles back into order in fewer moves than your rival.",
    "Pitstop - Plan your fuel and tyres and take the flag in a race of turns.",
    "Bullseye - Darts for two: count down from 301 and finish on a double.",
    "Broadside - Hide your fleet on the grid and sink your rival's ships first.",
    "Stonefield - Place black and white stones and surround more of the board than your rival.",
    "Tullop - Guess your rival's hidden word one letter at a time.",
    "Rollstorm - Press your luck with ten dice and bank your points before a storm wipes "
    "them out.",
    "Heartsong - Pass three cards, then avoid every heart and the queen of spades.",
    "Knightfall - A chess puzzle race: mate in three before the other player does.",
    "Doublesix - Dominoes for two with the double-six set and the boneyard open.",
    "Rollaway - Flick marbles across the floor and knock your rival's out of the ring.",
    "Hivemind - Link matching hexagons across the hive to claim the most cells.",
    "Rocketrun - Steer your rocket past the asteroids and land first on the moon.",
    "Kingrow - Checkers on a larger board where kings move as far as they like.",
    "Labyrinth - Shift the walls of the labyrinth to open a path to your treasure.",
    "Gridlock - Slide the cars out of the way and free the red one from the jam.",
    "Grandprix - Eight laps, four cars and one chance to take the corner on the inside.",
    "Quiver - Archery for two: three arrows a round and the wind changes every turn.",
    "Seawolf - Hunt submarines with sonar pings before they find your convoy.",
    "Enclosure - A quick game of stones on a small board, perfect for a lunch break.",
    "Wordwhirl - Spin the letter wheel and find every word hidden in it.",
    "Pipwhist - Whist played with dice: bid the pips you will take and take exactly those.",
    "Trumpet - A card game of bidding and bluffing in which the trump suit changes every "
    "hand.",
    "Pawnstorm - Chess with pawns only: the first to reach the far row wins.",
    "Boneyard - Draw from the boneyard and block your rival until they cannot move.",
    "Tumbledown - Stack the marbles in the tower and be the one who does not topple it.",
    "Honeycomb - Fill the honeycomb with colours so that no two neighbours match.",
    "Nebula - Gather dust clouds into new stars before the nebula fades.",
    "Jumpline - Jump your pieces across the board in one long chain of hops.",
    "Minotaur - Find your way through the labyrinth while the minotaur hunts you.",
    "Fifteen - The fifteen puzzle against the clock, with a new shuffle every round.",
    "Dragstrip - A quarter mile, two cars and a perfect start decides it.",
    "Doubletop - Darts practice: hit the double twenty as often as you can in ten throws.",
    "Convoy - Guide your supply ships across the sea without losing one to the mines.",
    "Territory - Claim the corners, then the edges, then the middle of the board.",
    "Lettergrove - Grow a tree of words in which each new branch shares a letter.",
    "Zapdice - Roll the dice and zap your rival's highest die with every six.",
    "Clubhouse - A relaxed game of rummy at the clubhouse table, melds and all.",
    "Checkmate - Daily chess problems for every level, from one move to five.",
    "Spinner - Dominoes in which the first double is a spinner that opens four ways.",
    "Aggies - The old schoolyard marble game: shoot from the line and keep what you hit.",
    "Hexagony - Six sides, six colours: turn the hexagons until every edge matches.",
    "Echo - Send a signal into deep space and follow its echo to a hidden world.",
    "Draughts - The European game on a ten by ten board, with flying kings.",
    "Hedgerow - Walk the garden maze and pick every flower before the gate closes.",
    "Tilt - Tilt the tray and let the sliding tiles fall into their places.",
    "Photofinish - Bet on the racers and watch the finish line decide by a nose.",
    "Longshot - Aim at the far target and take the wind into account.",
    "Admiral - Command a whole fleet across the ocean in a game of moves and sightings.",
    "Capture - Surround your rival's stones and take them off the board.",
    "Vid Urovu - The lobby itself: meet players, chat in every game's lobby and find a "
    "game in seconds.",
    "Tournament Night - Every week the lobby runs a tournament: watch the tournament tab to "
    "take part.",
};

} // namespace

// Odd and even months use separate parts of the table, so a month shares no title with the next
// one. An invalid QDate has day 0 and month 0, which counts as even and gives 30, still an index
// with a description.
int indexOn(const QDate &date)
{
    const int day = date.day();
    // 17 March gives 16 and 17 April gives 47. The odd part ends at 30 (31 January) and the even
    // part starts at 31 (1 February), so they do not overlap. 61 needs the 31st of an even month,
    // as in August.
    return date.month() % 2 == 1 ? day - 1 : day + 30;
}

int nextIndex(int index)
{
    const int next = index + 1;
    // 29 gives 30, and 30 gives 31, which wraps to 0. A start in the even months' part wraps at
    // once: 47 gives 48, so the first click on 17 April lands on 0. Entries 31 to 61 are therefore
    // reached by date, not by clicking.
    return next > 30 ? 0 : next;
}

QString description(int index)
{
    // The index goes straight into a plain array, where a read outside the bounds is undefined, so
    // both ends are checked: -1 and 62 give an empty string.
    if (index < 0 || index >= descriptionCount)
        return {};
    // The array has a fixed size, so an entry too many does not compile, but one too few leaves a
    // null pointer in the last place. Long entries are two adjacent literals that the compiler
    // joins; a comma lost between two entries would join them the same way and shift all that
    // follow.
    return QString::fromUtf8(descriptions[index]);
}

bool hasPicture(int index)
{
    // 59, the 29th of an even month, still has a picture. On the 30th and 31st of an even month
    // there is a description alone, so a caller has to ask here before it fetches a picture.
    return index >= 0 && index < pictureCount;
}

} // namespace FeaturedGames
