import type { MouseEvent } from 'react';
import { useTranslation } from 'react-i18next';
import { type WindowControl, windowControl } from '../bridge/window';
import { CloseNotice } from './CloseNotice';
import { useWindowState } from './useWindowState';
import { parseButtonLayout, type WindowButton } from './windowLayout';

const GLYPHS: Record<WindowButton, string> = {
  close: 'M4 4l8 8M12 4l-8 8',
  minimize: 'M4 8.5h8',
  maximize: 'M4.5 4.5h7v7h-7z',
};
const RESTORE_GLYPH = 'M6 4.5h5.5V10M4.5 6h5.5v5.5H4.5z';
const CONTROLS: Record<WindowButton, WindowControl> = {
  close: 'close',
  minimize: 'minimize',
  maximize: 'toggle_maximize',
};

// A press here must not start the title bar's window drag.
const keepFromDrag = (event: MouseEvent) => event.stopPropagation();

type Props = { side: 'start' | 'end' };

// The window's buttons on one side of a title bar, where the desktop puts them: the system draws
// no title bar of its own above the page's. The end side also holds the line a first close shows.
export function WindowControls({ side }: Props) {
  const { t } = useTranslation();
  const { layout, maximized } = useWindowState();
  const buttons = parseButtonLayout(layout)[side];
  const label = (button: WindowButton) =>
    button === 'maximize' && maximized ? t('windowControls.restore') : t(`windowControls.${button}`);
  return (
    <>
      {buttons.length > 0 ? (
        <div
          className={`window-controls window-controls--${side}`}
          role="group"
          aria-label={t('windowControls.group')}
          onMouseDown={keepFromDrag}
        >
          {buttons.map((button) => (
            <button
              key={button}
              type="button"
              className={`window-control window-control--${CONTROLS[button]}`}
              aria-label={label(button)}
              aria-pressed={button === 'maximize' ? maximized : undefined}
              title={label(button)}
              onClick={() => windowControl(CONTROLS[button])}
            >
              <svg viewBox="0 0 16 16" aria-hidden="true">
                <path d={button === 'maximize' && maximized ? RESTORE_GLYPH : GLYPHS[button]} />
              </svg>
            </button>
          ))}
        </div>
      ) : null}
      {side === 'end' ? <CloseNotice closeAtStart={parseButtonLayout(layout).start.includes('close')} /> : null}
    </>
  );
}
