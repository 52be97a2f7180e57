import { useEffect, useId, useRef, useState } from 'react';
import { ChevronDownIcon } from '../components/icons';

export type SelectOption<T> = { value: T; label: string };

type Props<T> = {
  value: T;
  options: SelectOption<T>[];
  onChange: (value: T) => void;
  disabled?: boolean;
  width: number;
  label: string;
};

// A button showing the current option and a listbox of the options; values compare exactly, so
// a stored value that no option equals shows an empty button.
export function SelectMenu<T extends string | number>({ value, options, onChange, disabled, width, label }: Props<T>) {
  const [open, setOpen] = useState(false);
  const root = useRef<HTMLDivElement>(null);
  const listId = useId();

  useEffect(() => {
    if (!open) return;
    const onPress = (e: MouseEvent) => {
      if (root.current && !root.current.contains(e.target as Node)) setOpen(false);
    };
    const onKey = (e: KeyboardEvent) => {
      if (e.key === 'Escape') setOpen(false);
    };
    document.addEventListener('mousedown', onPress);
    document.addEventListener('keydown', onKey);
    return () => {
      document.removeEventListener('mousedown', onPress);
      document.removeEventListener('keydown', onKey);
    };
  }, [open]);

  const current = options.find((o) => o.value === value);
  return (
    <div className="vemto-select" style={{ width }} ref={root}>
      <button
        type="button"
        className="vemto-select__btn"
        aria-label={label}
        aria-haspopup="listbox"
        aria-expanded={open}
        aria-controls={open ? listId : undefined}
        disabled={disabled}
        onClick={() => setOpen((was) => !was)}
      >
        <span className="vemto-select__val">{current?.label ?? ''}</span>
        <ChevronDownIcon className="vemto-select__chev" />
      </button>
      {open ? (
        <div className="vemto-select__menu" role="listbox" id={listId} aria-label={label}>
          {options.map((o) => (
            <button
              key={String(o.value)}
              type="button"
              role="option"
              aria-selected={o.value === value}
              className={o.value === value ? 'vemto-select__opt active' : 'vemto-select__opt'}
              onClick={() => {
                setOpen(false);
                onChange(o.value);
              }}
            >
              {o.label}
            </button>
          ))}
        </div>
      ) : null}
    </div>
  );
}
