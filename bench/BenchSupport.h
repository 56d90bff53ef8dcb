#pragma once

class TForm1;

// One shown main window at its designed size (timer stopped), shared by the benchmarks.
TForm1& ShownForm();
// Frees it while the application object still exists.
void ReleaseShownForm();
