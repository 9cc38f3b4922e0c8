#include "ui/UIStyle.h"

#include <QApplication>
#include <QGroupBox>
#include <QLabel>
#include <QLayout>
#include <QPalette>

#include "host/ColorManager.h"
#include "host/qt/HostLook.h"
#include "host/qt/ProfileSettings.h"
#include "platform/WideFormat.h"

namespace {

// The initial values equal the fallbacks passed in ReadSettings; keep the two in step.
struct UIStyleSettings {
    bool labelColons = true;
    bool coloredGroups = true;
    bool centeredGroupText = false;
    bool flatGroups = false;
    bool toolTips = true;
};

// Process-wide: every ApplyUIStyle reads the file again.
UIStyleSettings settings;

void ReadSettings() {
    const std::wstring path = platform::FormatWide(L"%s\\doZidid.ini", MaxSDK::GetDir(APP_PLUGCFG_DIR).c_str());
    // One read of the file for all five keys.
    const MaxSDK::Util::ProfileFile file(path.c_str());
    // Any non-zero number counts as on.
    auto read = [&](const wchar_t* section, const wchar_t* key, int def) {
        return file.GetInt(section, key, def) != 0;
    };
    settings.labelColons = read(L"UIStyle", L"labelColons", 1);
    settings.coloredGroups = read(L"UIStyle", L"coloredGroups", 1);
    settings.centeredGroupText = read(L"UIStyle", L"centeredGroupText", 0);
    settings.flatGroups = read(L"UIStyle", L"flatGroups", 0);
    settings.toolTips = read(L"Misc", L"toolTips", 1);
}

bool Styled(const QObject* object) { return !object->objectName().endsWith(QStringLiteral("_ad")); }

// A label that shows a value or a unit, not the name of a field, takes no colon (a form marks it
// with the property statusText): "v1.2", "1.9 GB", "GB".
bool StatusText(const QLabel* label) { return label->property("statusText").toBool(); }

void ApplyLabelColons(QWidget* widget) {
    for (QLabel* label : widget->findChildren<QLabel*>()) {
        if (!Styled(label) || StatusText(label)) continue;
        QString text = label->text().trimmed();
        const bool colon = text.endsWith(QLatin1Char(':'));
        if (!settings.labelColons && colon) text.chop(1);
        if (settings.labelColons && !colon) text += QLatin1Char(':');
        label->setText(text);
    }
}

// The group's colour is its title's: the fields and labels inside keep the application's text
// colours, the grey of a disabled field among them.
void KeepFieldColours(QGroupBox& group) {
    for (QWidget* child : group.findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
        if (qobject_cast<QGroupBox*>(child)) continue;  // coloured as a group of its own
        const QPalette application = QApplication::palette(child);
        QPalette palette = child->palette();
        for (const QPalette::ColorGroup state : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
            palette.setBrush(state, QPalette::Text, application.brush(state, QPalette::Text));
        child->setPalette(palette);
    }
}

QColor GroupColor() {
    const QColor c = MaxSDK::FromColorRef(GetColorManager()->GetColor(settings.coloredGroups ? 112 : 1, 0));
    if (!settings.coloredGroups) return c;
    // Each channel is shifted and wrapped at 255: a red of 50 becomes 170, one of 200 becomes 320
    // % 255 = 65.
    return QColor((c.red() + 120) % 255, (c.green() + 108) % 255, (c.blue() + 90) % 255);
}

}  // namespace

void ApplyUIStyle(QWidget* widget) {
    ReadSettings();
    const QList<QGroupBox*> groups = widget->findChildren<QGroupBox*>();
    if (QLayout* layout = widget->layout(); layout && Styled(layout)) layout->setSpacing(6);
    ApplyLabelColons(widget);
    for (QGroupBox* group : groups) {
        if (!Styled(group)) continue;
        group->setFlat(settings.flatGroups);
        if (QLayout* layout = group->layout(); layout && Styled(layout)) {
            if (settings.flatGroups)
                layout->setContentsMargins(0, 8, 0, 0);
            else
                layout->setContentsMargins(4, 8, 4, 0);
        }
        QPalette palette;
        palette.setBrush(QPalette::All, QPalette::Text, QBrush(GroupColor()));
        group->setPalette(palette);
        KeepFieldColours(*group);
        group->setAlignment(settings.coloredGroups ? Qt::AlignLeft : Qt::AlignLeft | Qt::AlignVCenter);
        if (settings.centeredGroupText && !group->isCheckable()) group->setAlignment(Qt::AlignCenter);
    }
    if (!settings.toolTips)
        for (QWidget* child : widget->findChildren<QWidget*>()) child->setToolTip(QString());
    widget->update();
}
