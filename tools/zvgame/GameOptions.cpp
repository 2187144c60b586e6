/*
 * Turns the program's arguments into a ParsedCommandLine that holds options, an error text or a
 * request for help. parseCommandLine() lets Qt split options from positional words, then checks
 * the words in order and stops at the first fault. The options are stored in the result only after
 * every check has passed. It prints nothing and does not exit, which leaves both to the caller.
 * helpText() builds the same Parser, so the help lists the options that are really parsed.
 */
#include "GameOptions.h"

#include "DiceWire.h"

#include <QCommandLineParser>

namespace {

// Each character is one accepted room kind. The help, the usage line and the error text spell the
// letters out separately and have to be changed along with it.
const QString roomKinds = QStringLiteral("eats");

// Keeps the option objects next to the parser they are registered with, so that isSet() and
// value() can be asked with the object instead of a repeated name.
struct Parser
{
    QCommandLineParser parser;
    QCommandLineOption rounds{QStringLiteral("rounds"),
                              QStringLiteral("Rounds of the match, 1 to %1 (host only; default 5).")
                                  .arg(DiceWire::maxRounds),
                              QStringLiteral("N")};
    QCommandLineOption transcript{
        QStringLiteral("transcript"),
        QStringLiteral("Writes the match to FILE, and the messages sent and received to "
                       "FILE.wire."),
        QStringLiteral("FILE")};
    QCommandLineOption headless{QStringLiteral("headless"),
                                QStringLiteral("No window; rounds go as fast as the connection.")};

    Parser()
    {
        parser.setApplicationDescription(
            QStringLiteral("A dice duel between two players, started by the lobby."));
        parser.addHelpOption();
        parser.addPositionalArgument(QStringLiteral("player"), QStringLiteral("Your player name."));
        parser.addPositionalArgument(QStringLiteral("address"),
                                     QStringLiteral("The host's address (ignored when hosting)."));
        parser.addPositionalArgument(QStringLiteral("hosting"),
                                     QStringLiteral("\"true\" to host, \"false\" to join."));
        parser.addPositionalArgument(QStringLiteral("kind"),
                                     QStringLiteral("The room kind letter: e, a, t or s."));
        // The options are members with initialisers, so they are complete before the constructor's
        // body hands them over.
        parser.addOptions({rounds, transcript, headless});
    }
};

} // namespace

QString usageLine()
{
    return QStringLiteral("usage: zvgame PLAYER ADDRESS true|false e|a|t|s [--rounds N] "
                          "[--transcript FILE] [--headless]");
}

QString helpText()
{
    Parser parser;
    return parser.parser.helpText();
}

ParsedCommandLine parseCommandLine(const QStringList &arguments)
{
    ParsedCommandLine result;
    // Returns the result with only the error filled in; the options gathered so far are dropped.
    const auto refuse = [&](const QString &why) {
        result.error = why;
        return result;
    };

    Parser parser;
    // parse() reports faults through its return value, whereas process() would print them and end
    // the program. The price is that the help options must be looked for by hand.
    if (!parser.parser.parse(arguments))
        return refuse(parser.parser.errorText());
    // Comes before the word count, so that --help works without the four words.
    if (parser.parser.isSet(QStringLiteral("help")) ||
        parser.parser.isSet(QStringLiteral("help-all"))) {
        result.helpRequested = true;
        return result;
    }

    const QStringList words = parser.parser.positionalArguments();
    if (words.size() != 4)
        return refuse(QStringLiteral("expected 4 words (player name, address, true or false, "
                                     "room kind), got %1")
                          .arg(words.size()));

    GameOptions options;
    options.playerName = words[0];
    const QString nameProblem = DiceWire::nameProblem(options.playerName);
    if (!nameProblem.isEmpty())
        return refuse(nameProblem);

    // Surrounding blanks are dropped before the test, so an address made only of blanks counts as
    // empty. A host must still give some word here, although the help calls it ignored.
    options.address = words[1].trimmed();
    if (options.address.isEmpty())
        return refuse(QStringLiteral("the address is empty"));

    // The match is exact: "True" or "1" is refused.
    if (words[2] == QLatin1String("true"))
        options.hosting = true;
    else if (words[2] != QLatin1String("false"))
        return refuse(QStringLiteral("the third word must be \"true\" (host) or \"false\" (join), "
                                     "not \"%1\"")
                          .arg(words[2]));

    // The length is tested first, because front() must not be called on an empty word. "ea" fails
    // on its length although both letters are known.
    if (words[3].size() != 1 || !roomKinds.contains(words[3].front()))
        return refuse(QStringLiteral("the room kind must be one letter of e, a, t or s, not \"%1\"")
                          .arg(words[3]));
    options.roomKind = words[3].front();

    if (parser.parser.isSet(parser.rounds)) {
        bool ok = false;
        // For text such as "5x" toInt() gives 0 and clears ok. The range is the one
        // DiceWire::decode() demands of a host's greeting, so a number accepted here is not
        // refused by the peer.
        const int rounds = parser.parser.value(parser.rounds).toInt(&ok);
        if (!ok || rounds < 1 || rounds > DiceWire::maxRounds)
            return refuse(QStringLiteral("--rounds takes a number from 1 to %1, not \"%2\"")
                              .arg(DiceWire::maxRounds)
                              .arg(parser.parser.value(parser.rounds)));
        options.rounds = rounds;
    }
    if (parser.parser.isSet(parser.transcript)) {
        options.transcriptPath = parser.parser.value(parser.transcript);
        // An empty value is possible with "--transcript=", which counts as set.
        if (options.transcriptPath.isEmpty())
            return refuse(QStringLiteral("--transcript needs a file name"));
    }
    options.headless = parser.parser.isSet(parser.headless);

    result.options = options;
    return result;
}
