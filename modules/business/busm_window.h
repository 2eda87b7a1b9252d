#pragma once
#include "module_window.h"

class TFrm_BUSM : public quorvel::ModuleWindow {
    Q_OBJECT
public:
    explicit TFrm_BUSM(QWidget* parent = nullptr);

    QString OrderPrefix;  // work-order prefix, two letters without "-"

protected:
    void beforeEmployeeRead() override;
};
