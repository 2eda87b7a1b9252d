#pragma once
#include "module_window.h"

class TFRM_DATB : public quorvel::ModuleWindow {
    Q_OBJECT
public:
    explicit TFRM_DATB(QWidget* parent = nullptr);
};
