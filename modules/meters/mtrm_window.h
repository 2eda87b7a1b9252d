#pragma once
#include "module_window.h"

class TFrm_MTRM : public quorvel::ModuleWindow {
    Q_OBJECT
public:
    explicit TFrm_MTRM(QWidget* parent = nullptr);
};
