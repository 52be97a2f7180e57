import { useEffect, useRef, useState } from 'react';
import type { OwnerBusiness } from '../../bridge/records';
import { CheckIcon, UpDownIcon } from '../../components/icons';
import { initialsOf } from './adminFunctions';
import { shownText } from '../../format/isolate';

type Props = { businesses: OwnerBusiness[]; bizId: string | null | undefined; onSelect: (id: string) => void };

// The header's chooser of the administered business; nothing when the selection is not listed.
export function BusinessSwitcher({ businesses, bizId, onSelect }: Props) {
  const [open, setOpen] = useState(false);
  const box = useRef<HTMLDivElement>(null);

  useEffect(() => {
    if (!open) return;
    const outside = (e: MouseEvent) => {
      if (!box.current?.contains(e.target as Node)) setOpen(false);
    };
    document.addEventListener('mousedown', outside);
    return () => document.removeEventListener('mousedown', outside);
  }, [open]);

  const selected = businesses.find((b) => b.id === bizId);
  if (!selected) return null;
  return (
    <div className="vm-adshell" ref={box}>
      <button
        type="button"
        className="vm-adshell__btn"
        aria-haspopup="menu"
        aria-expanded={open}
        onClick={() => setOpen((o) => !o)}
      >
        <span className="vm-adshell__initial">{initialsOf(selected.name)}</span>
        <bdi className="vm-adshell__name">{shownText(selected.name)}</bdi>
        <UpDownIcon width={14} height={14} />
      </button>
      {open ? (
        <div className="vm-adshell__menu" role="menu">
          {businesses.map((b) => (
            <button
              key={b.id}
              type="button"
              role="menuitemradio"
              aria-checked={b.id === selected.id}
              className={b.id === selected.id ? 'vm-adshell__opt active' : 'vm-adshell__opt'}
              onClick={() => {
                setOpen(false);
                onSelect(b.id);
              }}
            >
              <span className="vm-adshell__initial">{initialsOf(b.name)}</span>
              <bdi className="vm-adshell__name">{shownText(b.name)}</bdi>
              {b.id === selected.id ? <CheckIcon width={14} height={14} /> : null}
            </button>
          ))}
        </div>
      ) : null}
    </div>
  );
}
