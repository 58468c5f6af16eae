// The class start-up's steps that their modules define without a header of
// their own; a program without a module finds its step weak and skips it.
#pragma once

extern "C" {

void jdatatest_initclass(void);
void jinspector_initclass(void);
void toolbarmeterslider_initclass(void);
void toolbarpexostatus_initclass(void);
void toolbarsearchbar_initclass(void);
void toolbartitle_initclass(void);
void viewzoommenu_initclass(void);
void toolbartransport_initclass(void);
void toolbarcpumeter_initclass(void);
void toolbarquickrecord_initclass(void);
void toolbarcalendar_initclass(void);
void toolbarautosavesnapshot_initclass(void);
void toolbarsnapshotmenu_initclass(void);
void toolbaraudiopower_initclass(void);
void toolbardebug_initclass(void);
void tourguide_initclass(void);
void chooser_initclass(void);
void toolbarpatcherviewmode_initclass(void);
void valuepopup_initclass(void);
void topbarextension_initclass(void);

}
