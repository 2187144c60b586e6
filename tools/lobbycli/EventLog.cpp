/*
 * Translates the connection's signals into calls of one sink, each with an event name and a list
 * of strings. Two small factories build the slots for signals that carry one or two strings; the
 * others get a lambda that flattens their arguments. Nothing is escaped or printed here, which is
 * left to the sink.
 */
#include "EventLog.h"

#include "CliEscaping.h"
#include "QuarnConnection.h"

// Each slot holds its own copy of the sink, so whatever the sink refers to must live as long as
// the connections do. These end when either c or context is destroyed.
void connectEventLog(TQuarnConnection *c, QObject *context, EventSink sink, bool includeStringRead)
{
    // The name is kept as a bare pointer, so it must be a string literal or something else that
    // outlives the connections.
    auto text = [sink](const char *name) {
        return [sink, name](const QString &t) { sink(QLatin1String(name), {t}); };
    };
    // Like text(), for signals with two strings, which reach the sink in the signal's own order.
    auto from = [sink](const char *name) {
        return [sink, name](const QString &t, const QString &id) {
            sink(QLatin1String(name), {t, id});
        };
    };
    using C = TQuarnConnection;
    // Every event goes out under the exact spelling of its signal, odd capitals included, so an
    // output line can be traced to its signal.
    QObject::connect(c, &C::OnAddSubject, context, text("OnAddSubject"));
    QObject::connect(c, &C::OnAddUser, context, text("OnAddUser"));
    QObject::connect(c, &C::OnAddGame, context, text("OnAddGame"));
    QObject::connect(c, &C::OnDeletegame, context, text("OnDeletegame"));
    // Signals without arguments still call the sink, with an empty list.
    QObject::connect(c, &C::OnBeginSubject, context, [sink] { sink("OnBeginSubject", {}); });
    QObject::connect(c, &C::OnChatReceived, context, from("OnChatReceived"));
    QObject::connect(c, &C::OnGhatReceived, context, from("OnGhatReceived"));
    QObject::connect(c, &C::OnPmesReceived, context, from("OnPmesReceived"));
    QObject::connect(c, &C::OnDatasendReceived, context, from("OnDatasendReceived"));
    QObject::connect(c, &C::OnInviteReceived, context, from("OnInviteReceived"));
    QObject::connect(c, &C::OnIPTJReceived, context, from("OnIPTJReceived"));
    QObject::connect(c, &C::OnIGNOReceived, context, from("OnIGNOReceived"));
    QObject::connect(c, &C::OnJOINReceived, context, from("OnJOINReceived"));
    QObject::connect(c, &C::OnConnected, context, [sink] { sink("OnConnected", {}); });
    QObject::connect(c, &C::OnCustomMessage, context,
                     [sink](const QString &type, const QString &t) {
                         sink("OnCustomMessage", {type, t});
                     });
    QObject::connect(c, &C::OnDataReceived, context, from("OnDataReceived"));
    QObject::connect(c, &C::OnDisconnected, context, [sink] { sink("OnDisconnected", {}); });
    QObject::connect(c, &C::OnJoinSubject, context, text("OnJoinSubject"));
    QObject::connect(c, &C::OnLoginFailed, context, text("OnLoginFailed"));
    // The user record becomes a single parameter in its text form, the same form CliSession uses
    // for a new account.
    QObject::connect(c, &C::OnLoginSuccess, context,
                     [sink](const TQuarnUser &user) { sink("OnLoginSuccess", {user.ToText()}); });
    QObject::connect(c, &C::OnRemoveSubject, context, text("OnRemoveSubject"));
    QObject::connect(c, &C::OnGRemoveUser, context, text("OnGRemoveUser"));
    QObject::connect(c, &C::OnRenamedUser, context, text("OnRenamedUser"));
    QObject::connect(c, &C::OnNewSuccess, context, text("OnNewSuccess"));
    QObject::connect(c, &C::OnRemoveUser, context, text("OnRemoveUser"));
    QObject::connect(c, &C::OnServerError, context, text("OnServerError"));
    QObject::connect(c, &C::Onallusers, context, text("Onallusers"));
    QObject::connect(c, &C::Onfinished, context, text("Onfinished"));
    QObject::connect(c, &C::Oncroom, context, text("Oncroom"));
    QObject::connect(c, &C::OnLcroom, context, text("OnLcroom"));
    // All the statistics travel as one parameter, joined by commas, not as one parameter each.
    QObject::connect(c, &C::OnServerStatus, context, [sink](const TQuarnServerStats &stats) {
        sink("OnServerStatus", {statsText(stats)});
    });
    QObject::connect(c, &C::OnShout, context, text("OnShout"));
    QObject::connect(c, &C::OnNews, context, text("OnNews"));
    QObject::connect(c, &C::OnGames, context, text("OnGames"));
    QObject::connect(c, &C::OnUserInfo, context,
                     [sink](const TQuarnUser &user) { sink("OnUserInfo", {user.ToText()}); });
    // Connected only on request; CliSession passes its raw option here.
    if (includeStringRead)
        QObject::connect(c, &C::OnStringRead, context, text("OnStringRead"));
}
