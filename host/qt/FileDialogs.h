#pragma once
// The host's file dialogs (what Interface13 offers): modal Qt dialogs owned by the main window.
#include <string>

#include "host/FilterList.h"

namespace MaxSDK {

// Shows the open (or save-as) dialog. fileName and initialDir are in and out: the dialog starts
// in initialDir with fileName, and on confirmation both hold the choice. filterIndex selects
// the filter entry shown first. False when the user cancels.
bool DoMaxOpenDialog(void* parentWindow, const std::wstring& title, std::wstring& fileName, std::wstring& initialDir,
                     const FilterList& filters, int filterIndex = 0);
bool DoMaxSaveAsDialog(void* parentWindow, const std::wstring& title, std::wstring& fileName,
                       std::wstring& initialDir, const FilterList& filters, int filterIndex = 0);

}  // namespace MaxSDK
