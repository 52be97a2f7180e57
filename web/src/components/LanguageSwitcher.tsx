import { useTranslation } from 'react-i18next';
import { LANGUAGES, pickLanguage, selectedLanguage } from '../i18n';
import { CheckIcon, ChevronDownIcon, GlobeIcon } from './icons';
import { usePopupList } from './usePopupList';

type Props = {
  className?: string;
  align?: 'right' | 'left';
  drop?: 'down' | 'up';
  compact?: boolean;
};

export function LanguageSwitcher({ className, align = 'right', drop = 'down', compact = false }: Props) {
  const { t } = useTranslation();
  const current = LANGUAGES.find((l) => l.code === selectedLanguage()) ?? LANGUAGES[0];
  // The name holds what the button shows: "Language: EN".
  const shown = compact ? current.code.toUpperCase() : current.label;
  const menu = usePopupList({
    count: LANGUAGES.length,
    selected: LANGUAGES.indexOf(current),
    onPick: (index) => void pickLanguage(LANGUAGES[index]!.code),
  });

  return (
    <div ref={menu.box} className={className ? `lang ${className}` : 'lang'}>
      <button
        {...menu.triggerProps}
        type="button"
        className="lang-trigger"
        aria-haspopup="listbox"
        aria-label={`${t('language')}: ${shown}`}
        title={t('language')}
      >
        {compact ? (
          <>
            <GlobeIcon className="lang-globe" />
            <span className="lang-label">{shown}</span>
          </>
        ) : (
          <>
            <span className="lang-flag" aria-hidden="true">
              {current.flag}
            </span>
            <span>{shown}</span>
          </>
        )}
        <ChevronDownIcon className="lang-caret" />
      </button>
      {menu.open ? (
        <div {...menu.listProps} className={`lang-menu ${drop} ${align}`} role="listbox" aria-label={t('language')}>
          {LANGUAGES.map((lang, index) => {
            const active = lang.code === current.code;
            const classes = ['lang-opt', active ? 'active' : '', index === menu.focused ? 'is-focused' : ''];
            return (
              <div
                key={lang.code}
                {...menu.optionProps(index)}
                role="option"
                aria-selected={active}
                className={classes.filter(Boolean).join(' ')}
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
