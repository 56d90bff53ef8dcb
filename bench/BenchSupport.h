#pragma once

class TForm1;

// One shown main window at its designed size (timer stopped), shared by the benchmarks.
TForm1& ShownForm();
// The same window at this client size, both views on screen again.
TForm1& ShownFormAt(int width, int height);
// Frees it while the application object still exists.
void ReleaseShownForm();
