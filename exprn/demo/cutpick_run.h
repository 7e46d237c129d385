// cutpickdemo: a cut or pick run from a step script, headless, and the
// sample files it runs on.
#pragma once

int CutPickDemo_Main(int argc, char** argv);
