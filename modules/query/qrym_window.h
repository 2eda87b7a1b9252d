#pragma once
#include "module_window.h"

class TFrm_QRYM : public quorvel::ModuleWindow {
    Q_OBJECT
public:
    explicit TFrm_QRYM(QWidget* parent = nullptr);
};
