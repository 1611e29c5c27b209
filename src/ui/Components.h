// The interface widgets' component types, registered so scene documents can name them.
#pragma once

namespace UI {

void RegisterComponents();

}  // namespace UI
