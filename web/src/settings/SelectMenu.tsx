import { ChevronDownIcon } from '../components/icons';
import { usePopupList } from '../components/usePopupList';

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
  const selected = options.findIndex((o) => o.value === value);
  // Named by its row and what it shows: "Idle threshold: 5 min".
  const shown = options[selected]?.label ?? '';
  const menu = usePopupList({ count: options.length, selected, onPick: (index) => onChange(options[index]!.value) });

  return (
    <div className="vemto-select" style={{ width }} ref={menu.box}>
      <button
        {...menu.triggerProps}
        type="button"
        className="vemto-select__btn"
        aria-label={shown ? `${label}: ${shown}` : label}
        aria-haspopup="listbox"
        disabled={disabled}
      >
        <span className="vemto-select__val">{shown}</span>
        <ChevronDownIcon className="vemto-select__chev" />
      </button>
      {menu.open ? (
        <div {...menu.listProps} className="vemto-select__menu" role="listbox" aria-label={label}>
          {options.map((o, index) => {
            const classes = ['vemto-select__opt', index === selected ? 'active' : '', index === menu.focused ? 'is-focused' : ''];
            return (
              <button
                key={String(o.value)}
                {...menu.optionProps(index)}
                type="button"
                role="option"
                aria-selected={index === selected}
                className={classes.filter(Boolean).join(' ')}
              >
                {o.label}
              </button>
            );
          })}
        </div>
      ) : null}
    </div>
  );
}
