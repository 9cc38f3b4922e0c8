#pragma once
// The warning rollup (map 0), shown only when the object found no importer.
#include <memory>

#include "ui/KorvaneRollup.h"

namespace Ui {
class NoImporterParams;
}

class NoImporterParams : public KorvaneRollup {
    Q_OBJECT
public:
    explicit NoImporterParams(IParamBlock2& block, QWidget* parent = nullptr);
    ~NoImporterParams() override;

    Ui::NoImporterParams* Form() const { return ui.get(); }

private:
    std::unique_ptr<Ui::NoImporterParams> ui;
};
