/*
 * Builds a profile window for one call, loads the record before showing it, and reports whether it
 * closed with Yes.
 */
#include "QuarnUserInfoDialog.h"

#include "QuarnUser.h"
#include "UserInfoForm.h"

TQuarnUserInfoDialog::TQuarnUserInfoDialog(QWidget *owner) : QObject(owner), m_owner(owner) {}

bool TQuarnUserInfoDialog::Execute(TQuarnUser &user, bool editable)
{
    TfrmUserInfo form(m_owner);
    form.prepare(user, editable);
    form.setWindowTitle(Title);
    return form.exec() == TfrmUserInfo::Yes;
}
