import { useEffect, useState } from 'react';
import type { WindowState } from '../bridge/records';
import { useProcessEvent } from '../bridge/useProcessEvent';
import { DEFAULT_WINDOW_STATE, windowState } from '../bridge/window';

// The desktop's button layout and the window's maximised state, kept in step with the shell.
export function useWindowState(): WindowState {
  const [state, setState] = useState(DEFAULT_WINDOW_STATE);
  useEffect(() => {
    let live = true;
    windowState()
      .then((answer) => live && setState(answer))
      .catch(() => undefined);
    return () => {
      live = false;
    };
  }, []);
  useProcessEvent<WindowState>('window-state', (next) => {
    if (typeof next?.layout === 'string' && typeof next.maximized === 'boolean') setState(next);
  });
  return state;
}
