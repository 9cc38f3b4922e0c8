/*
 * Holds the current edit panel as a plain pointer, null until SetEditPanel.
 */
#include "host/EditPanel.h"

namespace {
IEditPanel* editPanel = nullptr;
}

IEditPanel* GetEditPanel() { return editPanel; }
void SetEditPanel(IEditPanel* panel) { editPanel = panel; }
