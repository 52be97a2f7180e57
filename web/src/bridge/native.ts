// The process's end of the bridge, injected into the top frame by the shell before any page script.
export type NativeBridge = {
  invoke(cmd: string, args?: Record<string, unknown>): Promise<unknown>;
  listen(event: string, handler: (event: { event: string; payload: unknown }) => void): Promise<() => Promise<void>>;
};

declare global {
  interface Window {
    __ORVALUNE__?: NativeBridge;
  }
}

export function nativeBridge(): NativeBridge {
  const bridge = window.__ORVALUNE__;
  if (!bridge) throw new Error('the application bridge is not available');
  return bridge;
}
