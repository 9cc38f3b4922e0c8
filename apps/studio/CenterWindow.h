#pragma once
// Centres a top-level window on another (or on its screen when parent is none).
class QWidget;

void CenterWindow(QWidget* window, QWidget* parent);
