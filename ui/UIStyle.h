#pragma once
// The maker's shared look of rollups, read from "doZidid.ini" in the host's plug-in
// configuration folder every time: label colons, group colours, flat and centred groups, layout
// spacing and tooltips. Widgets and layouts whose object name ends with "_ad" are left alone.
// Main thread only.
class QWidget;

void ApplyUIStyle(QWidget* widget);
