// Compiled with the device layer's settings; every variant but the control must fail to compile.
#if defined(SERVOKIT_PROBE_control)
#include <QObject>
#elif defined(SERVOKIT_PROBE_widget)
#include <QWidget>
#elif defined(SERVOKIT_PROBE_widget_by_module)
#include <QtWidgets/QLabel>
#elif defined(SERVOKIT_PROBE_gui)
#include <QtGui/QColor>
#elif defined(SERVOKIT_PROBE_window_header)
#include "app/Form1.h"
#elif defined(SERVOKIT_PROBE_ui_header)
#include "ui/Form1Controls.h"
#endif

int servokitLayerProbe() {
    return 0;
}
