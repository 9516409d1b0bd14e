#pragma once
// The contents of the main window's pages: each page unit builds its
// controls into the frame's page and plugs in its steps.
class TfrmZVRMain;

// Called once by the frame, after its own widgets and panel events are made.
void InstallMainPages(TfrmZVRMain& form);
