#pragma once

class QBoxLayout;
class QWidget;

// Puts `next` (or nothing) in a layout in place of `shown`, which goes away
// once the event in hand is handled (it may be what is being clicked).
// `shown` then names `next`.
void replaceShown(QBoxLayout* box, QWidget*& shown, QWidget* next);
