#pragma once

#include <QString>

// Libraries opened when first needed rather than linked (downloads, sounds), so that a lobby
// that never uses them never loads them and what they bring along.

// Opens a library file; null, with "The ROLE library FILE could not be loaded: REASON." in
// *error, when it cannot be.
void *openRuntimeLibrary(const char *file, const QString &role, QString *error);

// A function of an opened library, or of the libraries it brought along; null, with
// "The ROLE library lacks NAME." in *error, when there is none.
void *runtimeSymbol(void *handle, const char *name, const QString &role, QString *error);

template <typename F>
bool resolveRuntimeSymbol(void *handle, const char *name, F &slot, const QString &role,
                          QString *error)
{
    slot = reinterpret_cast<F>(runtimeSymbol(handle, name, role, error));
    return slot != nullptr;
}

void closeRuntimeLibrary(void *handle);
