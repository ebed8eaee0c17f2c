#pragma once
// The step of a playback, processing or box-tracing run: the image view posts this event to
// itself and re-posts it from its drawing until the run ends. Closing the main window removes
// every pending one, so none reaches the view after the close began.

#include <QCoreApplication>
#include <QEvent>

inline const QEvent::Type kProcessStepEvent = static_cast<QEvent::Type>(QEvent::User + 2);

inline void PostProcessStep(QObject* receiver)
{
    QCoreApplication::postEvent(receiver, new QEvent(kProcessStepEvent));
}

inline void RemovePendingProcessSteps()
{
    QCoreApplication::removePostedEvents(nullptr, kProcessStepEvent);
}
