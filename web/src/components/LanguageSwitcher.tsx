import { type KeyboardEvent, useEffect, useId, useRef, useState } from 'react';
import { useTranslation } from 'react-i18next';
import { LANGUAGES, pickLanguage, selectedLanguage } from '../i18n';
import { CheckIcon, ChevronDownIcon, GlobeIcon } from './icons';
import { movedIndex } from './listboxKeys';

type Props = {
  className?: string;
  align?: 'right' | 'left';
  drop?: 'down' | 'up';
  compact?: boolean;
};

export function LanguageSwitcher({ className, align = 'right', drop = 'down', compact = false }: Props) {
  const { t } = useTranslation();
  const [open, setOpen] = useState(false);
  const [focused, setFocused] = useState(0);
  const box = useRef<HTMLDivElement>(null);
  const trigger = useRef<HTMLButtonElement>(null);
  const list = useRef<HTMLDivElement>(null);
  const menuId = useId();
  const current = LANGUAGES.find((l) => l.code === selectedLanguage()) ?? LANGUAGES[0];

  useEffect(() => {
    if (!open) return;
    list.current?.focus();
    const onDown = (e: MouseEvent) => {
      if (box.current && !box.current.contains(e.target as Node)) setOpen(false);
    };
    document.addEventListener('mousedown', onDown);
    return () => document.removeEventListener('mousedown', onDown);
  }, [open]);

  const show = () => {
    setFocused(Math.max(0, LANGUAGES.indexOf(current)));
    setOpen(true);
  };
  const close = () => {
    setOpen(false);
    trigger.current?.focus();
  };
  const choose = (code: string) => {
    void pickLanguage(code);
    close();
  };
  const onTriggerKey = (e: KeyboardEvent) => {
    if (open || (e.key !== 'ArrowDown' && e.key !== 'ArrowUp')) return;
    e.preventDefault();
    show();
  };
  const onListKey = (e: KeyboardEvent) => {
    const moved = movedIndex(e.key, focused, LANGUAGES.length);
    if (moved !== null) setFocused(moved);
    else if (e.key === 'Enter' || e.key === ' ') choose(LANGUAGES[focused]!.code);
    else if (e.key === 'Escape') close();
    else if (e.key === 'Tab') setOpen(false);
    else return;
    if (e.key !== 'Tab') e.preventDefault();
  };

  return (
    <div ref={box} className={className ? `lang ${className}` : 'lang'}>
      <button
        ref={trigger}
        type="button"
        className="lang-trigger"
        aria-haspopup="listbox"
        aria-expanded={open}
        aria-controls={open ? menuId : undefined}
        aria-label={t('language')}
        title={t('language')}
        onClick={() => (open ? setOpen(false) : show())}
        onKeyDown={onTriggerKey}
      >
        {compact ? (
          <>
            <GlobeIcon className="lang-globe" />
            <span className="lang-label">{current.code.toUpperCase()}</span>
          </>
        ) : (
          <>
            <span className="lang-flag">{current.flag}</span>
            <span>{current.label}</span>
          </>
        )}
        <ChevronDownIcon className="lang-caret" />
      </button>
      {open ? (
        <div
          ref={list}
          id={menuId}
          className={`lang-menu ${drop} ${align}`}
          role="listbox"
          tabIndex={-1}
          aria-label={t('language')}
          aria-activedescendant={`${menuId}-${LANGUAGES[focused]!.code}`}
          onKeyDown={onListKey}
        >
          {LANGUAGES.map((lang, index) => {
            const active = lang.code === current.code;
            const classes = ['lang-opt', active ? 'active' : '', index === focused ? 'is-focused' : ''];
            return (
              <div
                key={lang.code}
                id={`${menuId}-${lang.code}`}
                role="option"
                aria-selected={active}
                className={classes.filter(Boolean).join(' ')}
                onMouseEnter={() => setFocused(index)}
                onClick={() => choose(lang.code)}
              >
                <span className="lang-flag">{lang.flag}</span>
                <span>{lang.label}</span>
                {active ? <CheckIcon className="ck" /> : null}
              </div>
            );
          })}
        </div>
      ) : null}
    </div>
  );
}
