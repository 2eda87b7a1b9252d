/*
 * Makes QUORVEL_API export symbols when the platform library itself is built
 * (QUORVEL_PLATFORM_BUILD defined), and import them everywhere else.
 */
#pragma once
#include <QtCore/qglobal.h>

#if defined(QUORVEL_PLATFORM_BUILD)
#define QUORVEL_API Q_DECL_EXPORT
#else
#define QUORVEL_API Q_DECL_IMPORT
#endif
