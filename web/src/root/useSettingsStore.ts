import { useCallback, useRef, useState } from 'react';
import { invokeCommand } from '../bridge/invoke';
import type { Settings } from '../bridge/records';
import { isConfirmedPatch } from './derive';

// The settings the root holds (from `initial`, when they are already known), and the one way to
// change them: the whole record goes to `set_settings`; a failed save takes the process's view back
// and hands the failure to `onFailure`, for the screen to say.
export function useSettingsStore(initial: Settings | null = null) {
  const [settings, setState] = useState<Settings | null>(initial);
  const held = useRef<Settings | null>(initial);

  const setSettings = useCallback((value: Settings | null) => {
    held.current = value;
    setState(value);
  }, []);

  const reload = useCallback(async () => {
    try {
      setSettings(await invokeCommand('get_settings'));
    } catch {
      // the held settings stay
    }
  }, [setSettings]);

  const updateSettings = useCallback(
    async (patch: Partial<Settings>, onFailure?: (failure: unknown) => void): Promise<boolean> => {
      const current = held.current;
      if (!current) return false;
      const merged: Settings = { ...current, ...patch };
      if (!isConfirmedPatch(patch)) setSettings(merged);
      try {
        await invokeCommand('set_settings', { value: merged });
        if (isConfirmedPatch(patch)) setSettings({ ...(held.current ?? merged), ...patch });
        return true;
      } catch (failure) {
        await reload();
        onFailure?.(failure);
        return false;
      }
    },
    [reload, setSettings],
  );

  return { settings, setSettings, reload, updateSettings };
}
