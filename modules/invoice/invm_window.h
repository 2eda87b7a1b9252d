#pragma once
#include "module_window.h"

class TFrm_INVM : public quorvel::ModuleWindow {
    Q_OBJECT
public:
    explicit TFrm_INVM(QWidget* parent = nullptr);
};
