#pragma once
// Installs the windows of the report layer: the preview window for
// PreviewReportFile and the file password dialog for the user interface's
// password prompt. The program calls it once at start, after installing the
// Qt user interface.
void InstallPrintingDialogs();
