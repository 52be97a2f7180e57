import { invokeShell } from './invoke';
import { nativeBridge } from './native';
import type { WindowState } from './records';

// The configured application version, or '' when it cannot be read.
export async function appVersion(): Promise<string> {
  try {
    return String(await invokeShell('plugin:app|version'));
  } catch {
    return '';
  }
}

// Title bars call this on mousedown: the primary button moves the window, except on the status menu.
export function startWindowDrag(event: { button: number; target: EventTarget | null; preventDefault(): void }) {
  if (event.button !== 0) return;
  if (event.target instanceof Element && event.target.closest('.tray')) return;
  event.preventDefault();
  void invokeShell('plugin:window|start_dragging', { label: 'main' }).catch(() => undefined);
}

export type WindowControl = 'minimize' | 'toggle_maximize' | 'close';

// The window buttons of the title bars; close does what the system's close would.
export function windowControl(control: WindowControl) {
  void invokeShell(`plugin:window|${control}`).catch(() => undefined);
}

// What the title bars draw while the shell has not answered: GTK's own default layout.
export const DEFAULT_WINDOW_STATE: WindowState = { layout: 'menu:minimize,maximize,close', maximized: false };

// The desktop's layout of the window buttons and whether the window is maximised; the event
// "window-state" carries it again at each change.
export async function windowState(): Promise<WindowState> {
  const answer: unknown = await invokeShell('plugin:window|state');
  const state = answer as Partial<WindowState> | null;
  return typeof state?.layout === 'string' && typeof state.maximized === 'boolean'
    ? { layout: state.layout, maximized: state.maximized }
    : DEFAULT_WINDOW_STATE;
}

// Subscribes to a process event; resolves to the function that ends the subscription.
export function listen<T>(event: string, handler: (payload: T) => void): Promise<() => Promise<void>> {
  return nativeBridge().listen(event, (e) => handler(e.payload as T));
}

// Tells the shell the first screen is in the page: the window waits for this before it first
// shows, so it never appears blank. `painted`: the page has also painted it, so a window shown
// again takes the picture of its last screen away. The marks are for the benchmarks.
export function pageReady(painted = false) {
  performance.mark(painted ? 'page-painted' : 'page-ready');
  void invokeShell('plugin:window|page_ready', painted ? { painted } : {}).catch(() => undefined);
}
