#pragma once
// Host notifications: handlers registered per code, called on the main thread with their
// parameter and the broadcast's call parameter.

struct NotifyInfo {
    int intcode = 0;
    void* callParam = nullptr;
};

using NOTIFYPROC = void (*)(void* param, NotifyInfo* info);

int RegisterNotification(NOTIFYPROC proc, void* param, int code);
int UnRegisterNotification(NOTIFYPROC proc, void* param, int code);
void BroadcastNotification(int code, void* callParam = nullptr);
// Handlers registered for code (tests look at this).
int NotificationHandlerCount(int code);

constexpr int NOTIFY_NODE_CREATED = 0x3E;       // 62: a node was created
constexpr int NOTIFY_NODE_CHANGED = 0x43;       // 67: a node was hidden, frozen or changed
constexpr int NOTIFY_UI_RESTYLE = 0x55006600;   // the maker's shared UI style changed
