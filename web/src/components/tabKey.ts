// Tab, whatever the engine calls it: WebKitGTK hands Shift+Tab (GTK's ISO_Left_Tab) to the page as
// key "Unidentified", while its code and key code still name the Tab key.
export function isTabKey(e: { key: string; code: string; keyCode: number }): boolean {
  return e.key === 'Tab' || e.code === 'Tab' || e.keyCode === 9;
}
