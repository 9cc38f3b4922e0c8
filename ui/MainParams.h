#pragma once
// The main rollup (map 1, "Parameters"): importer choice and configuration, the file button,
// the file status, the general switches and the reload button.
#include <memory>

#include "ui/KorvaneRollup.h"

namespace Ui {
class MainParams;
}

class MainParams : public KorvaneRollup, public MainRollupLink {
    Q_OBJECT
public:
    explicit MainParams(IParamBlock2& block, QWidget* parent = nullptr);
    ~MainParams() override;

    void UpdateUI(TimeValue t) override;
    void UpdateParameterUI(TimeValue t, ParamID paramId, int tabIndex) override;
    void RefreshTooltips() override;
    void UpdateUsedFile() override;
    void UpdateFileButton() override;
    void EnableFileButton(bool enable) override;

    void FillImporterList();
    void UpdateConfigureButton();

    Ui::MainParams* Form() const { return ui.get(); }

protected:
    void resizeEvent(QResizeEvent* event) override;

private Q_SLOTS:
    void on_configImporter_clicked();
    void on_filename_clicked();
    void on_reloadFile_clicked();

private:
    std::wstring LinkedName() const;
    std::unique_ptr<Ui::MainParams> ui;
    QString fileStatus;  // the status text without the shown file's import failure
};
