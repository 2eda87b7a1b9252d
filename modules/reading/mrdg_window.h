#pragma once
#include "module_window.h"

class TFrm_MRDG : public quorvel::ModuleWindow {
    Q_OBJECT
public:
    explicit TFrm_MRDG(QWidget* parent = nullptr);
};
