import { type MouseEvent, useRef } from 'react';

// The props of a modal's overlay: it dismisses only when a press of the main button both began and
// ended on it, so that text selected in a field and let go over the overlay keeps the dialog and
// what was typed.
export function useOverlayDismiss(onDismiss: () => void) {
  const pressedOnOverlay = useRef(false);
  const onOverlay = (e: MouseEvent) => e.button === 0 && e.target === e.currentTarget;
  return {
    onMouseDown: (e: MouseEvent) => {
      pressedOnOverlay.current = onOverlay(e);
    },
    onMouseUp: (e: MouseEvent) => {
      const dismiss = pressedOnOverlay.current && onOverlay(e);
      pressedOnOverlay.current = false;
      if (dismiss) onDismiss();
    },
  };
}
