// The parts of the provider DLL that its entry points share: the start-up registrations of
// every layer, TAPI's provider list and the configuration dialog.
//
// Windows-only header.
#pragma once

#include <windows.h>

#include <tapi.h>
#include <tspi.h>

#include <memory>
#include <string>

#include "tsp/provider_dialog_win32.h"

class CVyCTItspSNOM_00App;
class CVyWinThread;
class CVyWThrdSNOMtspSERVER;

// Registers the record types of every layer, bottom to top, once per process.
void VyRegisterProviderLayers();

// Registers the product's makers of the phone-worker pool and the provider server thread
// with the application object (the other creators stay as they are).
void VyRegisterProductThreadCreators();
// Gives a server thread, before its start, the provider's files and settings as the product's
// creator does.
void VyConfigureProductServer(CVyCTItspSNOM_00App& app, CVyWThrdSNOMtspSERVER& server);

// Whether TAPI's provider list holds a provider with the file name (after the last
// backslash, any letter case): 1 when it does, 0 when not; LINEERR_OPERATIONFAILED when
// tapi32 or its lineGetProviderList is missing or the list does not hold together;
// LINEERR_NOMEM; another answer of lineGetProviderList as it is. The list is read again with
// the size TAPI asks when it did not fit (at most 1 MiB).
LONG VyIsProviderInstalled(const std::string& fileName);

// Runs the configuration dialog thread and waits, pumping the caller's messages, until the
// user has closed it: 0; K_VYRES_FAIL when a dialog is open already (no second opens), when
// no dialog creator is registered, or when the thread does not start.
long VyRunConfigDialog(CVyCTItspSNOM_00App& app, TUISPIDLLCALLBACK callback, HWND owner, DWORD permanentProviderId);

// The configuration dialog's creator that the provider registers: the dialog thread (2093)
// on the application's distributor and loaded settings, its folder the product folder, with
// the caller's window, callback and provider id.
std::unique_ptr<CVyWinThread> VyCreateConfigDialog(CVyCTItspSNOM_00App& app, const CVyProviderDialogRequest& request);
