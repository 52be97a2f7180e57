import { lineIcon } from '../../components/icons';

export const FlameIcon = lineIcon(
  <path d="M12 3c1 3.5 5 5.5 5 10a5 5 0 0 1-10 0c0-2.2 1.2-3.6 2.3-4.6.2 1.6 1 2.6 2.2 3.1C11 8.6 11.3 5.6 12 3z" />,
);
export const InfoIcon = lineIcon(
  <>
    <circle cx="12" cy="12" r="9" />
    <path d="M12 11v5M12 8h.01" />
  </>,
);
