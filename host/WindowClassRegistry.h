#pragma once
// Custom control classes by name, as the window system registers them. A program with a user
// interface creates the controls of dialogs through the factories registered here.
#include <functional>
#include <string>

class QWidget;

using ControlFactory = std::function<QWidget*(QWidget* parent)>;

enum class RegisterClassResult { Registered, AlreadyExists, Failed };

RegisterClassResult RegisterControlClass(const std::wstring& className, ControlFactory factory);
bool UnregisterControlClass(const std::wstring& className);
// The factory of a registered class, or an empty function.
ControlFactory FindControlClass(const std::wstring& className);
