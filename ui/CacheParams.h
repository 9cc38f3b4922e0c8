#pragma once
// The cache rollup (map 2, "Cache"): the in-memory cache, cache files and the machine's memory,
// shown once a second.
#include <memory>

#include "ui/KorvaneRollup.h"

namespace Ui {
class CacheParams;
}

class CacheParams : public KorvaneRollup, public CacheRollupLink {
    Q_OBJECT
public:
    explicit CacheParams(IParamBlock2& block, QWidget* parent = nullptr);
    ~CacheParams() override;

    void UpdateUI(TimeValue t) override;
    void RefreshTooltips() override;
    void UpdateMemoryDisplay() override;
    void UpdateMemoryButton();

    Ui::CacheParams* Form() const { return ui.get(); }

public Q_SLOTS:
    void timerEvent(QTimerEvent* event) override;

private Q_SLOTS:
    void on_cacheMeshes_clicked();
    void on_clearCache_clicked();
    void on_memoryUsedOrFree_clicked();
    void on_loadCache_clicked();
    void on_saveCache_clicked();

private:
    std::unique_ptr<Ui::CacheParams> ui;
    int timerId = 0;
};
