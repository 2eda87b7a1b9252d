#pragma once
#include "module_window.h"

class TFrm_INRB : public quorvel::ModuleWindow {
    Q_OBJECT
public:
    explicit TFrm_INRB(QWidget* parent = nullptr);

    QString OrderPrefix;  // work-order prefix, two letters without "-"

protected:
    void beforeEmployeeRead() override;
};
