// The desktop's layout of the window buttons, as GTK's "gtk-decoration-layout" gives it (GNOME and
// KDE set it): the names before the colon go at the left, those after it at the right, each side in
// the given order. Names the page does not draw (the application menu, the icon, spacers), and a
// button named twice, are left out; without a colon every button is at the left, and an empty
// layout has none.
export type WindowButton = 'close' | 'minimize' | 'maximize';
export type ButtonLayout = { start: WindowButton[]; end: WindowButton[] };

const BUTTONS: ReadonlySet<string> = new Set<WindowButton>(['close', 'minimize', 'maximize']);

export function parseButtonLayout(layout: string): ButtonLayout {
  const colon = layout.indexOf(':');
  const sides = colon < 0 ? [layout, ''] : [layout.slice(0, colon), layout.slice(colon + 1)];
  const seen = new Set<string>();
  const [start, end] = sides.map((side) =>
    side
      .split(',')
      .map((name) => name.trim())
      .filter((name): name is WindowButton => {
        if (!BUTTONS.has(name) || seen.has(name)) return false;
        seen.add(name);
        return true;
      }),
  );
  return { start, end };
}
