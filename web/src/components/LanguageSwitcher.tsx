import { useEffect, useRef, useState } from 'react';
import { useTranslation } from 'react-i18next';
import { LANGUAGES, pickLanguage, selectedLanguage } from '../i18n';
import { CheckIcon, ChevronDownIcon, GlobeIcon } from './icons';

type Props = {
  className?: string;
  align?: 'right' | 'left';
  drop?: 'down' | 'up';
  compact?: boolean;
};

export function LanguageSwitcher({ className, align = 'right', drop = 'down', compact = false }: Props) {
  const { t } = useTranslation();
  const [open, setOpen] = useState(false);
  const box = useRef<HTMLDivElement>(null);
  const current = LANGUAGES.find((l) => l.code === selectedLanguage()) ?? LANGUAGES[0];

  useEffect(() => {
    if (!open) return;
    const onDown = (e: MouseEvent) => {
      if (box.current && !box.current.contains(e.target as Node)) setOpen(false);
    };
    const onKey = (e: KeyboardEvent) => {
      if (e.key === 'Escape') setOpen(false);
    };
    document.addEventListener('mousedown', onDown);
    document.addEventListener('keydown', onKey);
    return () => {
      document.removeEventListener('mousedown', onDown);
      document.removeEventListener('keydown', onKey);
    };
  }, [open]);

  const choose = (code: string) => {
    void pickLanguage(code);
    setOpen(false);
  };

  return (
    <div ref={box} className={className ? `lang ${className}` : 'lang'}>
      <button
        type="button"
        className="lang-trigger"
        aria-haspopup="listbox"
        aria-expanded={open}
        aria-label={t('language')}
        title={t('language')}
        onClick={() => setOpen((o) => !o)}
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
        <div className={`lang-menu ${drop} ${align}`} role="listbox" aria-label={t('language')}>
          {LANGUAGES.map((lang) => {
            const active = lang.code === current.code;
            return (
              <button
                key={lang.code}
                type="button"
                role="option"
                aria-selected={active}
                className={active ? 'lang-opt active' : 'lang-opt'}
                onClick={() => choose(lang.code)}
              >
                <span className="lang-flag">{lang.flag}</span>
                <span>{lang.label}</span>
                {active ? <CheckIcon className="ck" /> : null}
              </button>
            );
          })}
        </div>
      ) : null}
    </div>
  );
}
