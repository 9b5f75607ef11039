#include "model/AppEvents.h"

AppEvents* AppEvents::instance() {
  static AppEvents* events = new AppEvents();  // lives for the process
  return events;
}
