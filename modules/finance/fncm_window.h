#pragma once
#include "module_window.h"

class TFrm_FNCM : public quorvel::ModuleWindow {
    Q_OBJECT
public:
    explicit TFrm_FNCM(QWidget* parent = nullptr);
};
